// Module documents may come from another machine (a restored backup): whatever is shown or put
// into the editor passes DOMPurify first, so no script, handler or javascript: link survives.
import DOMPurify from "dompurify";

export function sanitizeModulHtml(html: string): string {
  return DOMPurify.sanitize(html, { USE_PROFILES: { html: true } });
}
