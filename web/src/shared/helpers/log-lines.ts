// Log lines of store actions: written through the log bridge, never failing the action that logs.
import { logError, logInfo } from "@/shell";

export const infoLog = (message: string): void => void logInfo(message).catch(() => undefined);
export const failLog = (message: string): void => void logError(message).catch(() => undefined);
