import { describe, expect, it, vi } from "vitest";
import { handlePdfLinkClick } from "./pdf-links";

function clickOn(html: string, selector: string) {
  document.body.innerHTML = html;
  const open = vi.fn<(url: string) => Promise<void>>(async () => undefined);
  const event = new MouseEvent("click", { bubbles: true, cancelable: true });
  const target = document.querySelector(selector)!;
  target.addEventListener("click", (e) => handlePdfLinkClick(e, open), { once: true });
  // Seen where the click ends; jsdom would otherwise try to follow the link.
  let prevented = false;
  document.addEventListener("click", (e) => ((prevented = e.defaultPrevented), e.preventDefault()), { once: true });
  target.dispatchEvent(event);
  return { open, prevented };
}

const inLayer = (inner: string) => `<div class="annotationLayer"><section>${inner}</section></div>`;

describe("clicks on PDF page links", () => {
  it.each([
    ["a web link", inLayer(`<a href="https://noravel.id/">x</a>`), "a", true, ["https://noravel.id/"]],
    [
      "a web link's inner element",
      inLayer(`<a href="http://example.org/a?b=1"><span>x</span></a>`),
      "span",
      true,
      ["http://example.org/a?b=1"],
    ],
    ["a link of another scheme", inLayer(`<a href="file:///etc/passwd">x</a>`), "a", true, []],
    ["a javascript link", inLayer(`<a href="javascript:alert(1)">x</a>`), "a", true, []],
    ["an in-document link", inLayer(`<a href="#">x</a>`), "a", false, []],
    ["a link outside the annotation layer", `<a href="https://noravel.id/">x</a>`, "a", false, []],
  ])("%s", (_name, html, selector, prevented, opened) => {
    const result = clickOn(html, selector);
    expect(result.prevented).toBe(prevented);
    expect(result.open.mock.calls.map(([url]) => url)).toEqual(opened);
  });
});
