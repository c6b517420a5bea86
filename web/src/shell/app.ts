import { invoke } from "./invoke";

export function getVersion(): Promise<string> {
  return invoke("plugin:app|version");
}

export async function relaunch(): Promise<void> {
  await invoke("plugin:process|relaunch");
}
