// The record check of an import against the size of the record: run by bench/import-check/run.sh.
// The reference is JSON.parse of the same text, linear by nature: a check that grows with the rows
// keeps its ratio to it from 20,000 to 60,000 chapters (a quadratic one triples it).
import { bench, describe } from "vitest";
import { checkRecordLinks, parseBackupRecord } from "./backup-record";
import { manyChapters } from "./backup-record.fixture";

for (const n of [20_000, 60_000]) {
  describe(`one course of ${n.toLocaleString("en")} chapters`, () => {
    const text = JSON.stringify(manyChapters(n));
    const options = { iterations: 10, warmupIterations: 2 };
    bench("JSON.parse (reference)", () => void JSON.parse(text), options);
    bench("the record check", () => checkRecordLinks(parseBackupRecord(JSON.parse(text))), options);
  });
}
