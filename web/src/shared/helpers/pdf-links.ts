import { errorText, isWebUrl, openUrl } from "@/shell";
import { failLog } from "./log-lines";

/**
 * Keeps a click on a link of a PDF page from navigating the app: web links open in the
 * system browser, other external links are dropped. In-document links ("#...") are left
 * to the viewer, which scrolls to their page.
 */
export function handlePdfLinkClick(
  event: Pick<MouseEvent, "target" | "preventDefault">,
  open: (url: string) => Promise<void> = openUrl,
): void {
  const target = event.target instanceof Element ? event.target : null;
  const link = target?.closest("a[href]");
  if (!link || !link.closest(".annotationLayer")) return;
  const href = link.getAttribute("href") ?? "";
  if (href === "" || href.startsWith("#")) return;
  event.preventDefault();
  if (!isWebUrl(href)) return;
  open(href).catch((error: unknown) => failLog(`!==== cannot open ${href}: ${errorText(error)} ====!`));
}
