// Starts the test-only host (varno-bridge-server) and points the shell at it. Used by the
// bridge-backed tests only; node side of the test runner.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { httpTransport, setTransport, type BridgeConfig } from "../bridge";

/** The server binary: $VARNO_BRIDGE_SERVER, else <$BUILD_DIR or build>/host/varno-bridge-server. */
export function bridgeServerPath(): string {
  if (process.env.VARNO_BRIDGE_SERVER) return path.resolve(process.env.VARNO_BRIDGE_SERVER);
  const build = process.env.BUILD_DIR ?? "build";
  return path.resolve(process.cwd(), "..", build, "host", "varno-bridge-server");
}

export interface BridgeServer {
  dataDir: string;
  baseUrl: string;
  token: string;
  /** Ends the process (its in-memory stores die with it); keeps the data folder. */
  stop(): Promise<void>;
  /** Kills the process at once (SIGKILL), as a crash would; keeps the data folder. */
  kill(): Promise<void>;
}

export async function startBridgeServer(dataDir: string): Promise<BridgeServer> {
  const binary = bridgeServerPath();
  if (!existsSync(binary))
    throw new Error(`varno-bridge-server not found at ${binary}: build the host or set VARNO_BRIDGE_SERVER`);
  const child: ChildProcess = spawn(binary, [dataDir], { stdio: ["pipe", "pipe", "inherit"] });
  const exited = new Promise<void>((resolve) => child.once("exit", () => resolve()));
  // The line "PORT TOKEN"; log lines of the host's start (its recovery of earlier jobs) may come first.
  const firstLine = await new Promise<string>((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    const hear = (line: string) => {
      if (!/^\d+ \S+$/.test(line.trim())) return;
      lines.off("line", hear);
      lines.close();
      // Keep reading: the host logs every statement to its output, and a full pipe would stall it.
      child.stdout!.resume();
      resolve(line);
    };
    lines.on("line", hear);
    child.once("error", reject);
    child.once("exit", (code) => reject(new Error(`varno-bridge-server ended with ${code}`)));
  });
  const [port, token] = firstLine.trim().split(" ");
  if (!port || !token) throw new Error(`unexpected first line from varno-bridge-server: ${firstLine}`);
  return {
    dataDir,
    baseUrl: `http://127.0.0.1:${port}/`,
    token,
    async stop() {
      child.stdin!.end(); // the server ends when its input closes
      await exited;
    },
    async kill() {
      child.kill("SIGKILL");
      await exited;
    },
  };
}

export function testBridgeConfig(): BridgeConfig {
  return {
    appOrigin: "app://localhost",
    assetBase: "asset://localhost/",
    mediaBase: "http://127.0.0.1:1/media/",
    os: "linux",
    version: "2.0.0",
    sep: path.sep,
  };
}

export function connect(server: BridgeServer): void {
  setTransport(httpTransport(server.baseUrl, server.token, testBridgeConfig()));
}

export function makeDataDir(): string {
  return mkdtempSync(path.join(tmpdir(), "varno-bridge-"));
}

/**
 * A fresh host with an empty data folder for the calling test file; call at its top level.
 * Answers a getter, since the server starts in beforeAll.
 */
export function withBridgeServer(hooks: {
  beforeAll: (fn: () => Promise<void>, timeout?: number) => void;
  afterAll: (fn: () => Promise<void>) => void;
}): () => BridgeServer {
  let server: BridgeServer | null = null;
  hooks.beforeAll(async () => {
    server = await startBridgeServer(makeDataDir());
    connect(server);
  }, 60_000);
  hooks.afterAll(async () => {
    setTransport(null);
    if (server) {
      await server.stop();
      rmSync(server.dataDir, { recursive: true, force: true });
    }
  });
  return () => {
    if (!server) throw new Error("the bridge server has not started");
    return server;
  };
}
