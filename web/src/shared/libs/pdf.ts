// PDF.js settings shared by every PDF view. Absolute paths: relative ones would resolve under the
// current route, where the host answers with the start page.
export const PDF_WORKER_URL = "/vendor/pdf.worker.min.js";

export const PDF_DOCUMENT_OPTIONS = Object.freeze({
  cMapUrl: "/vendor/cmaps/",
  cMapPacked: true,
  standardFontDataUrl: "/vendor/standard_fonts/",
  // Fonts are drawn without compiling glyph code, so no script eval is needed.
  isEvalSupported: false,
});
