// The update check of the settings page over the updater's events. The host answers a check
// with its own native offer; the page hears "UPTODATE" or an error, and an offer only from an
// updater that sends one ("updater://available").
import { infoLog as info } from "@/shared";
import { emit, listen, relaunch, type UnlistenFn, type UpdateOffer } from "@/shell";

type CheckAnswer = { available: true; manifest: UpdateOffer } | { available: false };

/** Sends the check and waits for its first answer: an offer, "UPTODATE", or an error (rejects). */
export function checkUpdate(): Promise<CheckAnswer> {
  return new Promise<CheckAnswer>((resolve, reject) => {
    const stops: UnlistenFn[] = [];
    const end = () => stops.forEach((stop) => stop());
    stops.push(
      listen("updater://available", (manifest) => {
        end();
        resolve({ available: true, manifest });
      }),
      listen("updater://status", (s) => {
        if (s?.status === "UPTODATE") {
          end();
          resolve({ available: false });
        } else if (s?.status === "ERROR" || s?.error) {
          end();
          reject(new Error(s.error ?? "update check failed"));
        }
      }),
    );
    emit("updater://check").catch((error: unknown) => {
      end();
      reject(error instanceof Error ? error : new Error(String(error)));
    });
  });
}

/** Sends the install and waits for "DONE" (rejects on an error). */
export function installUpdate(): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    const stop = listen("updater://status", (s) => {
      if (s?.status === "DONE") {
        stop();
        resolve();
      } else if (s?.status === "ERROR" || s?.error) {
        stop();
        reject(new Error(s.error ?? "update install failed"));
      }
    });
    emit("updater://install").catch((error: unknown) => {
      stop();
      reject(error instanceof Error ? error : new Error(String(error)));
    });
  });
}

/** "Check Update": installs and relaunches on an offer, logs when there is none; shows nothing. */
export async function handleCheckUpdate(): Promise<void> {
  try {
    const answer = await checkUpdate();
    if (answer.available) {
      const { version, date, body } = answer.manifest;
      info("!==== CHECK UPDATE ====!");
      info(`Installing update ${version}, ${date}, ${body}`);
      await installUpdate();
      await relaunch();
    } else {
      info("!==== UPDATE CLICK | NO UPDATE====!");
    }
  } catch (error) {
    console.error(error);
  }
}
