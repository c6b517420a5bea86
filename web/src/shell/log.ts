// Lines from the page into the host's log.
import { invoke } from "./invoke";

export const LOG_LEVEL = { trace: 1, debug: 2, info: 3, warn: 4, error: 5 } as const;

export interface LogOptions {
  location?: string;
  file?: string;
  line?: number;
  keyValues?: Record<string, string>;
}

async function log(level: number, message: string, options: LogOptions): Promise<void> {
  await invoke("plugin:log|log", { level, message, ...options });
}

export function logInfo(message: string, options: LogOptions = {}): Promise<void> {
  return log(LOG_LEVEL.info, message, options);
}

export function logError(message: string, options: LogOptions = {}): Promise<void> {
  return log(LOG_LEVEL.error, message, options);
}

export { logInfo as info, logError as error };
