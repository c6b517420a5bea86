import { afterEach, describe, expect, it } from "vitest";
import { Database } from "@/shell";
import { installFakeHost } from "@/components/testing/fake-host";
import { COUNT_FEATURE_SQL } from "../helper/home-query";
import { EMPTY_FEATURE_COUNT, homeAction, homeStore } from "./home.store";

const db = new Database("sqlite:varno.db");
const row = { total_kelas: 2, total_pelajaran: 5, total_buku_digital: 1, total_modul_ajar: 3 };
let restore = () => {};
afterEach(() => {
  restore();
  homeAction.reset();
});

function host(answers: Parameters<typeof installFakeHost>[0]) {
  const fake = installFakeHost({ "plugin:path|app_data_dir": () => "/data", ...answers });
  restore = fake.restore;
  return fake;
}
const fail = (text: string) => () => {
  throw text;
};
const recordings = (n: number) =>
  Array.from({ length: n }, (_, i) => ({ id: `r${i}`, name: `Rekaman ${i}`, source: `/r${i}.mp4`, created_at: i }));
const logged = (calls: { cmd: string; args: Record<string, unknown> }[]) =>
  calls.filter((c) => c.cmd === "plugin:log|log").map((c) => c.args.message as string);

describe("homeAction.initializeHomeData", () => {
  it("runs the one static count statement and takes its first row", async () => {
    const fake = host({ "plugin:sql|select": () => [row], "plugin:store|values": () => recordings(4) });
    await homeAction.initializeHomeData(db);
    expect(homeStore.getState().feature_count).toEqual({ ...row, total_rekaman: 4 });
    const select = fake.calls.find((c) => c.cmd === "plugin:sql|select");
    expect(select?.args).toEqual({ db: "sqlite:varno.db", query: COUNT_FEATURE_SQL, values: [] });
    const values = fake.calls.find((c) => c.cmd === "plugin:store|values");
    expect(values?.args).toEqual({ path: "/data/local-cache/user_local_screen_record.dat" });
  });

  it.each([
    [
      "the count statement",
      { "plugin:sql|select": fail("no such table: classes"), "plugin:store|values": () => recordings(2) },
      { total_rekaman: 2 },
    ],
    [
      "the recordings store",
      { "plugin:sql|select": () => [row], "plugin:store|values": fail("store is broken") },
      { ...row, total_rekaman: 0 },
    ],
  ])("logs a failure of %s and shows zeros for it", async (_what, answers, expected) => {
    const fake = host(answers);
    await expect(homeAction.initializeHomeData(db)).resolves.toBeUndefined();
    expect(homeStore.getState().feature_count).toEqual(expected);
    const lines = logged(fake.calls);
    expect(lines).toHaveLength(1);
    expect(lines[0]).toMatch(/^!====.*(no such table|store is broken).*====!$/);
  });

  it("replaces the counts of the previous load", async () => {
    host({ "plugin:sql|select": () => [row], "plugin:store|values": () => recordings(1) });
    await homeAction.initializeHomeData(db);
    host({ "plugin:sql|select": () => [], "plugin:store|values": () => [] });
    await homeAction.initializeHomeData(db);
    expect(homeStore.getState().feature_count).toEqual({ total_rekaman: 0 });
  });
});

describe("homeAction.setLastBackupDate", () => {
  it("keeps the time and leaves the counts", () => {
    homeAction.setLastBackupDate(1_700_000_000_000);
    expect(homeStore.getState()).toEqual({ feature_count: EMPTY_FEATURE_COUNT, last_backup_date: 1_700_000_000_000 });
  });
});
