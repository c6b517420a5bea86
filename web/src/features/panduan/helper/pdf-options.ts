export const GUIDE_URL = "/docs/panduan-Varno_Noravel_v2_0_0.pdf";
export { PDF_DOCUMENT_OPTIONS, PDF_WORKER_URL } from "@/shared/libs/pdf";
