// Statements run through the page's SQL bridge of the app under test.
import { invoke } from "../../e2e/harness.mjs";

/** Executes `query` on the app's database; throws with the bridge's error. */
export async function execute(driver, query, values = []) {
  const answer = await invoke(driver, "plugin:sql|execute", { db: "sqlite:varno.db", query, values });
  if (!answer.ok) throw new Error(`${query.slice(0, 60)}: ${answer.error}`);
}
