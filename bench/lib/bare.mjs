// The bare WebKitGTK window of bench/startup/bare.c, the references' engine without the app.
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { startedAt } from "./proc.mjs";

/**
 * Starts the bare window (on its own page, or on `url`) and waits for its page's first paint:
 * answers the process, the time from its start to that paint and to the page's navigation start,
 * and `stop()`.
 */
export async function startBare(binary, { url, stay = false } = {}) {
  const proc = spawn(binary, [...(stay ? ["--stay"] : []), ...(url ? [url] : [])], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const started = startedAt(proc.pid);
  let origin = NaN;
  for await (const line of createInterface({ input: proc.stdout })) {
    if (line.startsWith("ready")) {
      origin = Number(line.split(" ")[1]);
      break;
    }
  }
  const ms = Date.now() - started;
  const stop = async () => {
    if (proc.exitCode === null) proc.kill();
    if (proc.exitCode === null) await new Promise((r) => proc.once("exit", r));
  };
  return { proc, ms, navigation: origin - started, stop };
}
