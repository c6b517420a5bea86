// Control of the calling window.
import { invoke } from "./invoke";

export const appWindow = {
  async minimize(): Promise<void> {
    await invoke("plugin:window|minimize");
  },
  async close(): Promise<void> {
    await invoke("plugin:window|close");
  },
};
