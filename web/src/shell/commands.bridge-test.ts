// @vitest-environment node
import { readFileSync } from "node:fs";
import { beforeAll, afterAll, describe, expect, it } from "vitest";
import { HOST_EVENT_NAMES, PAGE_EVENT_NAMES, UPDATER_PROMPT_EVENT_NAMES } from "./events";
import { BINARY_COMMAND_NAMES, COMMAND_NAMES } from "./invoke";
import { invoke } from "./invoke";
import { withBridgeServer } from "./testing/bridge-server";

const server = withBridgeServer({ beforeAll, afterAll });

// The test host registers its commands through the app's own registration, so its names are the app's.
async function hostNames(): Promise<string[]> {
  const { baseUrl, token } = server();
  const response = await fetch(`${baseUrl}names`, { headers: { "X-Varno-Token": token } });
  return (await response.json()) as string[];
}

// The host's own list of the events it sends and hears; every sender of the host names its event from it.
async function hostEvents(): Promise<{ toPages: string[]; fromPages: string[] }> {
  const { baseUrl, token } = server();
  const response = await fetch(`${baseUrl}events`, { headers: { "X-Varno-Token": token } });
  return (await response.json()) as { toPages: string[]; fromPages: string[] };
}

// The one exception to the typed map: the host's injected bridge script calls "plugin:event|emit"
// itself for the page's `emit` (shell/events.ts), so pages never name it. Read from the script.
function bridgeScriptNames(): string[] {
  const script = readFileSync(new URL("../../../host/shell/gtk/bridge.js", import.meta.url), "utf8");
  return [...script.matchAll(/invoke\("([^"]+)"/g)].map((m) => m[1]!);
}

describe("command names", () => {
  it("are the host's, every one, and the host has no name the page lacks", async () => {
    expect(bridgeScriptNames()).toEqual(["plugin:event|emit"]);
    const pageNames = [...COMMAND_NAMES, ...BINARY_COMMAND_NAMES, ...bridgeScriptNames()];
    expect([...pageNames].sort()).toEqual((await hostNames()).sort());
  });

  it("answer an unknown name with the host's error text", async () => {
    await expect((invoke as (cmd: string) => Promise<unknown>)("no_such_command")).rejects.toBe(
      "command no_such_command not found",
    );
  });

  it("refuse a request without the run's token", async () => {
    const response = await fetch(`${server().baseUrl}invoke/plugin%3Apath%7Capp_data_dir`, {
      method: "POST",
      body: "{}",
    });
    expect(response.status).toBe(403);
  });
});

describe("event names", () => {
  const notThisHost = (names: readonly string[]) =>
    names.filter((name) => !(UPDATER_PROMPT_EVENT_NAMES as readonly string[]).includes(name)).sort();

  it("are the host's both ways, but for the updater's offer and install that this host keeps to itself", async () => {
    const host = await hostEvents();
    expect(notThisHost(HOST_EVENT_NAMES)).toEqual([...host.toPages].sort());
    expect(notThisHost(PAGE_EVENT_NAMES)).toEqual([...host.fromPages].sort());
    const everyHostName = [...host.toPages, ...host.fromPages];
    for (const name of UPDATER_PROMPT_EVENT_NAMES) expect(everyHostName).not.toContain(name);
  });
});
