import { invoke } from "./invoke";

export async function writeText(text: string): Promise<void> {
  await invoke("plugin:clipboard|write_text", { text });
}
