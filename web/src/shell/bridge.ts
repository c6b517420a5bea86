// The one place that reaches the host. Everything else in the page goes through the typed modules
// of this folder. The transport is pluggable so tests can reach a real host over loopback.

export interface BridgeConfig {
  appOrigin: string;
  assetBase: string;
  mediaBase: string;
  os: string;
  version: string;
  sep: string;
}

export type BinaryBody = Uint8Array | ArrayBuffer | Blob;

export interface BridgeTransport {
  invoke(cmd: string, args: object): Promise<unknown>;
  invokeBinary(cmd: string, args: object, body?: BinaryBody): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
  emit(event: string, payload?: unknown): Promise<void>;
  config: BridgeConfig;
}

declare global {
  interface Window {
    __VARNO_IPC__?: BridgeTransport;
  }
}

let override: BridgeTransport | null = null;

/** Replaces the host's injected bridge (tests); null goes back to it. */
export function setTransport(transport: BridgeTransport | null): void {
  override = transport;
}

export function transport(): BridgeTransport {
  if (override) return override;
  const injected = typeof window === "undefined" ? undefined : window.__VARNO_IPC__;
  if (!injected) throw new Error("the host bridge is not available");
  return injected;
}

export function bridgeConfig(): BridgeConfig {
  return transport().config;
}

/** The text of a bridge rejection (the host rejects with plain text) or of any other failure. */
export function errorText(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

async function answerOf(response: Response): Promise<unknown> {
  if (!response.ok) throw await response.text();
  const type = response.headers.get("Content-Type") ?? "";
  if (type.startsWith("application/json")) return response.json();
  return response.arrayBuffer();
}

/**
 * A transport over loopback HTTP to a host serving the same command table (the test bridge server):
 * POST base + "invoke/" + command with the JSON arguments, POST base + "binary/" + command with the
 * arguments in a header and the raw body. Every request carries the run's token.
 */
export function httpTransport(baseUrl: string, token: string, config: BridgeConfig): BridgeTransport {
  const base = baseUrl.endsWith("/") ? baseUrl : `${baseUrl}/`;
  return {
    config,
    async invoke(cmd, args) {
      const response = await fetch(`${base}invoke/${encodeURIComponent(cmd)}`, {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Varno-Token": token },
        body: JSON.stringify(args),
      });
      return answerOf(response);
    },
    async invokeBinary(cmd, args, body) {
      const response = await fetch(`${base}binary/${encodeURIComponent(cmd)}`, {
        method: "POST",
        headers: {
          "Content-Type": "application/octet-stream",
          "X-Varno-Token": token,
          "X-Varno-Args": encodeURIComponent(JSON.stringify(args)),
        },
        body: (body ?? null) as BodyInit | null,
      });
      return answerOf(response);
    },
    listen() {
      return () => {};
    },
    async emit() {},
  };
}
