import { createStore, failLog, readScreenRecords } from "@/shared";
import { errorText, type Database } from "@/shell";
import { homeQuery, type HomeCountRow } from "../helper/home-query";

export interface HomeDataType extends HomeCountRow {
  total_rekaman?: number;
}

export interface HomeStoreState {
  feature_count: HomeDataType;
  /** Epoch milliseconds of the last backup; 0 when none is known. */
  last_backup_date: number;
}

export const EMPTY_FEATURE_COUNT: HomeDataType = {
  total_kelas: 0,
  total_pelajaran: 0,
  total_buku_digital: 0,
  total_modul_ajar: 0,
  total_rekaman: 0,
};

const initialState: HomeStoreState = { feature_count: EMPTY_FEATURE_COUNT, last_backup_date: 0 };

export const homeStore = createStore<HomeStoreState>(initialState);
export const useHomeStore = homeStore;

function logCountFailure(what: string, error: unknown): void {
  console.error(error);
  failLog(`!==== home counters: ${what} failed: ${errorText(error)} ====!`);
}

// Each source is counted on its own: a failure is logged and counts as zero, so the
// dashboard still shows instead of abandoning its navigation.
async function countDatabase(db: Database): Promise<HomeCountRow> {
  try {
    const [row] = await homeQuery.getAllCountFeature(db);
    return row ?? {};
  } catch (error) {
    logCountFailure("count statement", error);
    return {};
  }
}

async function countRecordings(): Promise<number> {
  try {
    // What the recordings page lists: entries without a recording's shape do not count.
    return (await readScreenRecords()).length;
  } catch (error) {
    logCountFailure("recordings store", error);
    return 0;
  }
}

export const homeAction = {
  async initializeHomeData(db: Database): Promise<void> {
    const [row, total_rekaman] = await Promise.all([countDatabase(db), countRecordings()]);
    homeStore.setState({ feature_count: { ...row, total_rekaman } });
  },

  setLastBackupDate(time: number): void {
    homeStore.setState({ last_backup_date: time });
  },

  reset(): void {
    homeStore.setState(initialState, true);
  },
};
