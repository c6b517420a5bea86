import { getDatabase } from "@/shared";
import { logError, type Database } from "@/shell";
import { homeAction } from "@/features/home";
import { kelasActions, kelasStore } from "@/features/kelas";
import { settingAction } from "@/features/pengaturan";
import { tellRecoveredRecordings } from "@/features/rekaman_materi";

/**
 * The dashboard's loads, run together with one fresh handle before any dashboard page
 * shows: the class list (once per run; the counts on its cards every time), the home counters and
 * the profile photo; and what the host rebuilt of a damaged recordings list, told once.
 * Each feature adds its action here when it lands.
 */
export type DashboardLoad = (db: Database) => Promise<unknown>;

// The class list is read once per run; the counts on its cards at every later load.
const loadKelas: DashboardLoad = (db) =>
  kelasStore.getState().is_load_from_db ? kelasActions.refreshCounts(db) : kelasActions.loadFromDB(db);

export const dashboardLoads: DashboardLoad[] = [
  loadKelas,
  homeAction.initializeHomeData,
  settingAction.initializeSettingState,
  tellRecoveredRecordings,
];

export async function runDashboardLoads(loads: ReadonlyArray<DashboardLoad> = dashboardLoads): Promise<void> {
  const db = await getDatabase();
  await Promise.all(loads.map((load) => load(db)));
}

let firstLoads: Promise<void> | null = null;

/**
 * Starts the dashboard's loads as the page's script starts, when the window opens on the dashboard,
 * so the host answers them while the router and the first render are still being set up.
 */
export function startFirstDashboardLoads(path: string = globalThis.location?.pathname ?? ""): void {
  const lower = path.toLowerCase();
  if (firstLoads || (lower !== "/" && !lower.startsWith("/dashboard"))) return;
  firstLoads = runDashboardLoads();
  // A failure is the dashboard route's to show; until the route takes the loads, it is not unhandled.
  firstLoads.catch(() => {});
}

/** The loads started with the page, once (the route's first load); later loads run afresh. */
export function takeFirstDashboardLoads(): Promise<void> | null {
  const taken = firstLoads;
  firstLoads = null;
  return taken;
}

export const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

let refreshing: Promise<void> | null = null;

/**
 * Refreshes what the dashboard shows (counters, photo) when the window comes back,
 * without reloading the route: open players, editors and saves keep their state.
 */
export function refreshDashboard(): Promise<void> {
  refreshing ??= runDashboardLoads()
    .catch((error: unknown) => {
      console.error(error);
      void logError(`!==== dashboard refresh failed: ${errorText(error)} ====!`);
    })
    .finally(() => {
      refreshing = null;
    });
  return refreshing;
}
