// Module documents may come from another machine (a restored backup) or hold pasted HTML: what is
// loaded into the editor, shown or saved passes DOMPurify first, so no script, handler, frame,
// plugin object or javascript: link survives. What the editor itself writes stays: its page-break
// comment and the target of a link opened in a new window.
import createDOMPurify from "dompurify";

/** The comments the editor writes; every other comment goes. */
const EDITOR_COMMENTS = new Set(["pagebreak"]);

let purifier: ReturnType<typeof createDOMPurify> | null = null;

function modulPurifier() {
  if (purifier) return purifier;
  purifier = createDOMPurify(window);
  purifier.addHook("uponSanitizeElement", (node) => {
    if (node.nodeType === Node.COMMENT_NODE && !EDITOR_COMMENTS.has((node as Comment).data.trim()))
      node.parentNode?.removeChild(node);
  });
  return purifier;
}

export function sanitizeModulHtml(html: string): string {
  return modulPurifier().sanitize(html, {
    USE_PROFILES: { html: true },
    ADD_TAGS: ["#comment"],
    ADD_ATTR: ["target"],
  });
}
