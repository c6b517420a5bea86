// Path builders for the icon set. Icons live on a 24-unit grid and are drawn as filled
// shapes (a line is a capsule, an outline a ring or frame with an even-odd hole), so a
// single fill colour paints a whole icon.

const f = (n: number) => String(Math.round(n * 100) / 100);
const rad = (deg: number) => (deg * Math.PI) / 180;

/** A line from (x1,y1) to (x2,y2) with round ends. */
export function cap(x1: number, y1: number, x2: number, y2: number, w = 1.8): string {
  const r = w / 2;
  const len = Math.hypot(x2 - x1, y2 - y1);
  if (len === 0) return circle(x1, y1, r);
  const nx = (-(y2 - y1) / len) * r;
  const ny = ((x2 - x1) / len) * r;
  return (
    `M${f(x1 + nx)} ${f(y1 + ny)}L${f(x2 + nx)} ${f(y2 + ny)}` +
    `A${f(r)} ${f(r)} 0 0 0 ${f(x2 - nx)} ${f(y2 - ny)}` +
    `L${f(x1 - nx)} ${f(y1 - ny)}A${f(r)} ${f(r)} 0 0 0 ${f(x1 + nx)} ${f(y1 + ny)}Z`
  );
}

/** Consecutive capsules through the points (round joins come for free). */
export function polyline(points: Array<[number, number]>, w = 1.8): string[] {
  const out: string[] = [];
  for (let i = 1; i < points.length; i++) {
    const [a, b] = [points[i - 1]!, points[i]!];
    out.push(cap(a[0], a[1], b[0], b[1], w));
  }
  return out;
}

export function circle(cx: number, cy: number, r: number): string {
  return `M${f(cx - r)} ${f(cy)}A${f(r)} ${f(r)} 0 1 0 ${f(cx + r)} ${f(cy)}A${f(r)} ${f(r)} 0 1 0 ${f(cx - r)} ${f(cy)}Z`;
}

export function ellipse(cx: number, cy: number, rx: number, ry: number): string {
  return `M${f(cx - rx)} ${f(cy)}A${f(rx)} ${f(ry)} 0 1 0 ${f(cx + rx)} ${f(cy)}A${f(rx)} ${f(ry)} 0 1 0 ${f(cx - rx)} ${f(cy)}Z`;
}

export function ring(cx: number, cy: number, r: number, t = 1.8): string {
  return circle(cx, cy, r + t / 2) + circle(cx, cy, r - t / 2);
}

export function ellipseRing(cx: number, cy: number, rx: number, ry: number, t = 1.8): string {
  return ellipse(cx, cy, rx + t / 2, ry + t / 2) + ellipse(cx, cy, rx - t / 2, ry - t / 2);
}

export function rrect(x: number, y: number, w: number, h: number, r = 0): string {
  r = Math.max(0, Math.min(r, w / 2, h / 2));
  if (r === 0) return `M${f(x)} ${f(y)}H${f(x + w)}V${f(y + h)}H${f(x)}Z`;
  return (
    `M${f(x + r)} ${f(y)}H${f(x + w - r)}A${f(r)} ${f(r)} 0 0 1 ${f(x + w)} ${f(y + r)}` +
    `V${f(y + h - r)}A${f(r)} ${f(r)} 0 0 1 ${f(x + w - r)} ${f(y + h)}` +
    `H${f(x + r)}A${f(r)} ${f(r)} 0 0 1 ${f(x)} ${f(y + h - r)}` +
    `V${f(y + r)}A${f(r)} ${f(r)} 0 0 1 ${f(x + r)} ${f(y)}Z`
  );
}

/** An outlined rounded rectangle whose line is centred on the given box. */
export function frame(x: number, y: number, w: number, h: number, r = 2, t = 1.8): string {
  return (
    rrect(x - t / 2, y - t / 2, w + t, h + t, r + t / 2) +
    rrect(x + t / 2, y + t / 2, w - t, h - t, Math.max(0, r - t / 2))
  );
}

const polar = (cx: number, cy: number, r: number, deg: number): [number, number] => [
  cx + r * Math.cos(rad(deg)),
  cy + r * Math.sin(rad(deg)),
];

/** A stroked arc with round ends; angles in degrees, 0 at the right, growing clockwise. */
export function arc(cx: number, cy: number, r: number, a0: number, a1: number, t = 1.8): string {
  const large = a1 - a0 > 180 ? 1 : 0;
  const h = t / 2;
  const [ox0, oy0] = polar(cx, cy, r + h, a0);
  const [ox1, oy1] = polar(cx, cy, r + h, a1);
  const [ix1, iy1] = polar(cx, cy, r - h, a1);
  const [ix0, iy0] = polar(cx, cy, r - h, a0);
  return (
    `M${f(ox0)} ${f(oy0)}A${f(r + h)} ${f(r + h)} 0 ${large} 1 ${f(ox1)} ${f(oy1)}` +
    `A${f(h)} ${f(h)} 0 0 1 ${f(ix1)} ${f(iy1)}` +
    `A${f(r - h)} ${f(r - h)} 0 ${large} 0 ${f(ix0)} ${f(iy0)}` +
    `A${f(h)} ${f(h)} 0 0 1 ${f(ox0)} ${f(oy0)}Z`
  );
}

/** Arrow head at the clockwise end of an arc at angle `deg`. */
export function arcArrow(cx: number, cy: number, r: number, deg: number, size = 2.8): string {
  const [px, py] = polar(cx, cy, r, deg);
  const tx = -Math.sin(rad(deg));
  const ty = Math.cos(rad(deg));
  const nx = Math.cos(rad(deg));
  const ny = Math.sin(rad(deg));
  return roundPoly(
    [
      [px + tx * size, py + ty * size],
      [px + nx * size - tx * 0.4, py + ny * size - ty * 0.4],
      [px - nx * size - tx * 0.4, py - ny * size - ty * 0.4],
    ],
    0.6,
  );
}

/** A filled polygon with its corners rounded by `r`. */
export function roundPoly(points: Array<[number, number]>, r = 1): string {
  const n = points.length;
  let d = "";
  for (let i = 0; i < n; i++) {
    const p = points[i]!;
    const prev = points[(i + n - 1) % n]!;
    const next = points[(i + 1) % n]!;
    const toward = (q: [number, number]): [number, number] => {
      const len = Math.hypot(q[0] - p[0], q[1] - p[1]);
      const k = Math.min(r, len / 2) / len;
      return [p[0] + (q[0] - p[0]) * k, p[1] + (q[1] - p[1]) * k];
    };
    const a = toward(prev);
    const b = toward(next);
    d += `${i === 0 ? "M" : "L"}${f(a[0])} ${f(a[1])}Q${f(p[0])} ${f(p[1])} ${f(b[0])} ${f(b[1])}`;
  }
  return d + "Z";
}
