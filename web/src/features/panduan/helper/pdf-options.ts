// PDF.js settings of the guide. Absolute paths: relative ones would resolve under the
// current route, where the host answers with the start page.
export const GUIDE_URL = "/docs/panduan-Varno_Noravel_v2_0_0.pdf";
export const PDF_WORKER_URL = "/vendor/pdf.worker.min.js";

export const PDF_DOCUMENT_OPTIONS = Object.freeze({
  cMapUrl: "/vendor/cmaps/",
  cMapPacked: true,
  standardFontDataUrl: "/vendor/standard_fonts/",
  // Fonts are drawn without compiling glyph code, so no script eval is needed.
  isEvalSupported: false,
});
