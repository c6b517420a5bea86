export type OsType = "macos" | "ios" | "windows" | "android" | "linux";

const RULES: [OsType, string[]][] = [
  ["macos", ["macintosh", "macintel", "macppc", "mac68k", "macos"]],
  ["ios", ["iphone", "ipad", "ipod"]],
  ["windows", ["win32", "win64", "windows", "wince"]],
  ["android", ["android"]],
  ["linux", ["linux"]],
];

/** The platform named by the user agent; one that names none counts as Windows. */
export function getOS(userAgent: string = navigator.userAgent): OsType {
  const ua = userAgent.toLowerCase();
  for (const [os, words] of RULES) if (words.some((w) => ua.includes(w))) return os;
  return "windows";
}
