import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import { httpTransport, setTransport } from "@/shell";
import { connect, testBridgeConfig, withBridgeServer } from "@/shell/testing/bridge-server";
import { useDB } from "@/hooks/useDB";
import { getDatabase } from "@/shared/libs/database";
import { DatabaseProvider } from "./database-context";

const server = withBridgeServer({ beforeAll, afterAll });

function ClassCount() {
  const db = useDB();
  return <p>{db ? `handle ${db.path}` : "no handle"}</p>;
}

describe("DatabaseProvider", () => {
  it("gives its children the shared handle once the start-up open finishes", async () => {
    connect(server());
    render(
      <DatabaseProvider>
        <ClassCount />
      </DatabaseProvider>,
    );
    expect(screen.getByText("no handle")).toBeInTheDocument();
    await waitFor(() => expect(screen.getByText("handle sqlite:varno.db")).toBeInTheDocument());
  });

  it("takes the next successful load when the start-up open failed", async () => {
    // A host that refuses every call (wrong token): the start-up open fails, then its log line.
    const refusing = httpTransport(server().baseUrl, "wrong-token", testBridgeConfig());
    const refused: string[] = [];
    setTransport({
      ...refusing,
      invoke: (cmd, args) =>
        refusing.invoke(cmd, args).catch((e: unknown) => {
          refused.push(cmd);
          throw e;
        }),
    });
    render(
      <DatabaseProvider>
        <ClassCount />
      </DatabaseProvider>,
    );
    await waitFor(() => expect(refused).toContain("plugin:log|log"));
    expect(screen.getByText("no handle")).toBeInTheDocument();
    connect(server());
    await getDatabase(); // as a route loader does
    await waitFor(() => expect(screen.getByText("handle sqlite:varno.db")).toBeInTheDocument());
  });
});
