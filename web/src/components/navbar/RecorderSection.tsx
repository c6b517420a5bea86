/** Slot of the screen recorder in the top bar; the recorder draws itself here. */
export function RecorderSection() {
  return null;
}
