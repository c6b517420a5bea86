// Bridge-backed tests need the test host built: fail once, clearly, before any file runs.
import { rmSync } from "node:fs";
import { bridgeServerPath, makeDataDir, startBridgeServer } from "./bridge-server";

export default async function setup(): Promise<void> {
  const dir = makeDataDir();
  try {
    const server = await startBridgeServer(dir);
    await server.stop();
  } catch (e) {
    throw new Error(`cannot start the test host ${bridgeServerPath()}: ${e instanceof Error ? e.message : String(e)}`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
