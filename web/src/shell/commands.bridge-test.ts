// @vitest-environment node
import { beforeAll, afterAll, describe, expect, it } from "vitest";
import { BINARY_COMMAND_NAMES, COMMAND_NAMES } from "./invoke";
import { invoke } from "./invoke";
import { withBridgeServer } from "./testing/bridge-server";

const server = withBridgeServer({ beforeAll, afterAll });
const SERVED = /^plugin:(sql|store|fs|path|recorder)\|/;

describe("command names", () => {
  it("match the host's table for the bridges it serves", async () => {
    const { baseUrl, token } = server();
    const response = await fetch(`${baseUrl}names`, { headers: { "X-Varno-Token": token } });
    const hostNames = ((await response.json()) as string[]).filter((n) => SERVED.test(n)).sort();
    const pageNames = [...COMMAND_NAMES, ...BINARY_COMMAND_NAMES].filter((n) => SERVED.test(n)).sort();
    expect(pageNames).toEqual(hostNames);
  });

  it("answer an unknown name with the host's error text", async () => {
    await expect((invoke as (cmd: string) => Promise<unknown>)("no_such_command")).rejects.toBe("command no_such_command not found");
  });

  it("refuse a request without the run's token", async () => {
    const response = await fetch(`${server().baseUrl}invoke/plugin%3Apath%7Capp_data_dir`, { method: "POST", body: "{}" });
    expect(response.status).toBe(403);
  });
});
