// Host → page events (for example "log://log", "updater://status") and page → host events.
import { transport } from "./bridge";

export type UnlistenFn = () => void;

export function listen<T = unknown>(event: string, handler: (payload: T) => void): UnlistenFn {
  return transport().listen(event, handler as (payload: unknown) => void);
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return transport().emit(event, payload);
}
