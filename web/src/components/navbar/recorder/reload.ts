/** Reloads the whole page at its current address (after a recording's save). */
export function reloadPage(): void {
  window.location.reload();
}
