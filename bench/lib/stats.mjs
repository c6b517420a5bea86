// Median and range of a list of timings.
export function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

export function summary(xs, digits = 1) {
  const f = (x) => x.toFixed(digits);
  return `${f(median(xs))} (${f(Math.min(...xs))}–${f(Math.max(...xs))})`;
}

/**
 * One printed row of a table of sizes: the name, then for each column (a list of timings or
 * amounts) its median (min–max) and, past the first column, its median's ratio to the first's.
 */
export function ratioRow(name, columns, unit, { label = 36, width = 30, digits = 0 } = {}) {
  const ref = columns[0];
  const cell = (xs) => {
    if (xs.length === 0) return "timed out".padEnd(width);
    const ratio = xs === ref || !ref.length ? "" : `  ${(median(xs) / median(ref)).toFixed(2)}×`;
    return `${summary(xs, digits)} ${unit}${ratio}`.padEnd(width);
  };
  return name.padEnd(label) + columns.map(cell).join("");
}
