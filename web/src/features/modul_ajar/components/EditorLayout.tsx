import { useMemo } from "react";
import { Editor } from "@tinymce/tinymce-react";
import type { Editor as TinyEditor } from "tinymce";
import { convertRemToPixel } from "@/shared";
import { sanitizeModulHtml } from "../helper/sanitize";
import editorPlugins from "../helper/editor-plugins.json";
import "./editor.css";

/** The editor's own files, copied into the app at build time; nothing is fetched from elsewhere. */
export const TINYMCE_SCRIPT = "/vendor/tinymce/tinymce.min.js";

/** The editor's plugins; the vendor copy (scripts/copy-vendor.mjs) copies exactly these. */
export const EDITOR_PLUGINS: string[] = editorPlugins;

export const EDITOR_TOOLBAR =
  "undo redo | styleselect | fontsizeselect| code | bold italic | alignleft aligncenter alignright alignjustify | outdent indent ";

export const EDITOR_CONTENT_STYLE = `
html { background-color: rgb(245 246 246); }
body {
  min-height: 70.25rem !important;
  margin: 0 auto;
  position: relative;
  background-color: white;
  padding: 2rem 2.5rem !important;
  box-shadow: 0 10px 15px -3px rgb(0 0 0 / 0.1), 0 4px 6px -4px rgb(0 0 0 / 0.1);
}
*::before { padding: 1rem 2.5rem !important; }
`;

/** Whole-document contents (the first value, the source-code dialog) pass the sanitiser. */
function sanitizeWholeContent(editor: TinyEditor) {
  editor.on("BeforeSetContent", (event) => {
    if (!event.selection && typeof event.content === "string") event.content = sanitizeModulHtml(event.content);
  });
}

export interface EditorLayoutProps {
  initialValue?: string;
  /** Called with the editor's whole content (HTML) at every change. */
  onChange: (html: string) => void;
}

/** The rich-text editor of the module forms. */
export function EditorLayout({ initialValue, onChange }: EditorLayoutProps) {
  // The minimum height is taken once, when the editor is made (60rem at the current root size).
  const init = useMemo(
    () => ({
      language: "id",
      skin: "oxide",
      icons: "default",
      menubar: true,
      plugins: EDITOR_PLUGINS,
      toolbar: EDITOR_TOOLBAR,
      paste_data_images: true,
      min_height: convertRemToPixel(60),
      placeholder: "Tulis apapun disini.",
      textcolor_rows: "4",
      content_style: EDITOR_CONTENT_STYLE,
      setup: sanitizeWholeContent,
    }),
    [],
  );
  return (
    <div data-testid="modul-editor" className="modul-editor mb-[1.5rem]">
      <Editor
        tinymceScriptSrc={TINYMCE_SCRIPT}
        initialValue={initialValue}
        init={init}
        onEditorChange={(html) => onChange(html)}
      />
    </div>
  );
}
