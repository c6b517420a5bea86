import "@/components/testing/dom";
import { createMemoryHistory, RouterProvider } from "@tanstack/react-router";
import { render, renderHook, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost } from "@/components/testing/fake-host";
import { useRefreshOnReturn } from "@/App";
import { dashboardLoads, startFirstDashboardLoads, takeFirstDashboardLoads } from "./dashboard-loads";
import { dashboardRoute, makeRouter, rootRoute } from ".";

let host: ReturnType<typeof installFakeHost>;
beforeEach(() => {
  host = installFakeHost({ "plugin:sql|load": (args) => args.db, "plugin:app|version": () => "2.0.0" });
});
afterEach(() => {
  host.restore();
  dashboardLoads.length = 0;
  void takeFirstDashboardLoads()?.catch(() => undefined);
  vi.restoreAllMocks();
});

async function start(url: string) {
  const router = makeRouter(createMemoryHistory({ initialEntries: [url] }));
  render(<RouterProvider router={router} />);
  await router.load();
  return router;
}

const deepest = (router: Awaited<ReturnType<typeof start>>) => router.state.matches.at(-1)!;

describe("route tree", () => {
  it("attaches the dashboard's children in order", () => {
    const paths = (dashboardRoute.children as Array<{ path: string }>).map((r) => r.path);
    expect(paths).toEqual([
      "/",
      "kelas",
      "pembelajaran",
      "buku-digital",
      "modul-ajar",
      "digiboard",
      "rekaman-materi",
      "internet",
      "panduan",
      "pengaturan",
    ]);
    const rootPaths = (rootRoute.children as Array<{ path: string }>).map((r) => r.path);
    expect(rootPaths).toEqual([
      "/",
      "dashboard",
      "presentasi/$kelas_id/$pelajaran_id/$bab_id",
      "read-book/$id",
      "splashscreen",
    ]);
  });

  it.each([
    ["/dashboard/modul-ajar/k1/new", "/dashboard/modul-ajar/$kelas_id/new", {}],
    ["/dashboard/modul-ajar/k1/m1", "/dashboard/modul-ajar/$kelas_id/$id", { id: "m1" }],
    ["/dashboard/pembelajaran/k1/c1/edit", "/dashboard/pembelajaran/$kelas_id/$id/edit", { id: "c1" }],
    ["/DASHBOARD/Kelas", "/dashboard/kelas", {}],
    ["/presentasi/k1/p1/b1", "/presentasi/$kelas_id/$pelajaran_id/$bab_id", { bab_id: "b1" }],
  ])("%s matches %s", async (url, routeId, params) => {
    const router = await start(url);
    expect(deepest(router).routeId).toBe(routeId);
    expect(deepest(router).params).toMatchObject(params);
  });
});

describe("start-up", () => {
  it('"/" replaces itself with "/dashboard"', async () => {
    const router = await start("/");
    await vi.waitFor(() => expect(router.state.location.pathname).toBe("/dashboard"));
    expect(router.history.length).toBe(1);
    expect(await screen.findByRole("heading", { name: "Dashboard" })).toBeInTheDocument();
  });

  it("the dashboard's loads all finish, with a fresh handle, before a child's loader runs", async () => {
    const order: string[] = [];
    host.restore();
    host = installFakeHost({ "plugin:sql|load": (args) => order.push(`open ${String(args.db)}`) });
    dashboardLoads.push(async () => {
      order.push("load start");
      await new Promise((r) => setTimeout(r, 5));
      order.push("load end");
    });
    dashboardLoads.push(async () => void order.push("second load"));
    const router = makeRouter(createMemoryHistory({ initialEntries: ["/dashboard/buku-digital"] }));
    await router.load();
    expect(order).toEqual(["open sqlite:varno.db", "load start", "second load", "load end", "open sqlite:varno.db"]);
  });

  it.each([
    ["/", 1],
    ["/Dashboard/kelas", 1],
    ["/presentasi/k/p/b", 0],
    ["/read-book/b1", 0],
  ])("loads started with the page at %s are the first route load's (%i early)", async (path, early) => {
    let loads = 0;
    dashboardLoads.push(async () => void loads++);
    startFirstDashboardLoads(path);
    startFirstDashboardLoads(path);
    await vi.waitFor(() => expect(loads).toBe(early));
    const router = makeRouter(createMemoryHistory({ initialEntries: ["/dashboard"] }));
    await router.load();
    expect(router.state.matches.every((m) => m.status === "success")).toBe(true);
    expect(loads).toBe(1);
    // A later load of the route runs the loads afresh.
    await router.invalidate();
    expect(loads).toBe(2);
  });

  it("a failed early load shows the error panel, and its retry loads afresh", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    let failing = true;
    dashboardLoads.push(async () => {
      if (failing) throw new Error("database is locked");
    });
    startFirstDashboardLoads("/");
    const router = await start("/dashboard");
    expect(await screen.findByText("database is locked")).toBeInTheDocument();
    failing = false;
    await userEvent.click(screen.getByRole("button", { name: "Coba lagi" }));
    expect(await screen.findByRole("heading", { name: "Dashboard" })).toBeInTheDocument();
    expect(router.state.matches.every((m) => m.status === "success")).toBe(true);
  });

  it("a failed dashboard load shows the error panel inside the frame and logs", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    dashboardLoads.push(async () => {
      throw new Error("disk is full");
    });
    await start("/dashboard");
    expect(await screen.findByText("Something went wrong!")).toBeInTheDocument();
    expect(screen.getByText("disk is full")).toBeInTheDocument();
    expect(screen.getByRole("navigation", { name: "MENU UTAMA" })).toBeInTheDocument();
    const logged = host.calls.find((c) => c.cmd === "plugin:log|log");
    expect(logged?.args).toMatchObject({ level: 5, message: "!==== dashboard load failed: disk is full ====!" });
  });

  it("coming back to the window loads a failed location again, and only refreshes a shown one", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    let failing = true;
    let loads = 0;
    dashboardLoads.push(async () => {
      loads++;
      if (failing) throw new Error("database is locked");
    });
    const router = await start("/dashboard");
    expect(await screen.findByText("Something went wrong!")).toBeInTheDocument();
    renderHook(() => useRefreshOnReturn(router));
    failing = false;
    window.dispatchEvent(new Event("focus"));
    expect(await screen.findByRole("heading", { name: "Dashboard" })).toBeInTheDocument();
    expect(screen.queryByText("Something went wrong!")).not.toBeInTheDocument();

    const invalidate = vi.spyOn(router, "invalidate");
    const before = loads;
    window.dispatchEvent(new Event("focus"));
    await vi.waitFor(() => expect(loads).toBe(before + 1));
    expect(invalidate).not.toHaveBeenCalled();
  });

  it("a failed loader shows the error panel in place of its screen", async () => {
    host.restore();
    host = installFakeHost({
      "plugin:sql|load": () => {
        throw "error returned from database: unable to open";
      },
    });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await start("/presentasi/k/p/b");
    expect(await screen.findByText("Something went wrong!")).toBeInTheDocument();
    expect(screen.getByText("error returned from database: unable to open")).toBeInTheDocument();
  });
});

describe("a page that cannot be shown", () => {
  const failingHost = () => {
    host.restore();
    host = installFakeHost({
      "plugin:sql|load": () => {
        throw "error returned from database: unable to open";
      },
      "plugin:store|get": () => {
        throw "the store cannot be read";
      },
    });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
  };
  const BOOK = "/read-book/3f2b8c1e-9d4a-4e6b-8a7c-1b2c3d4e5f60";
  const ways = {
    button: () => userEvent.setup().click(screen.getByRole("button", { name: "Kembali" })),
    "Alt+Left": () => userEvent.setup().keyboard("{Alt>}{ArrowLeft}{/Alt}"),
    Backspace: () => userEvent.setup().keyboard("{Backspace}"),
  };
  it.each([
    ["/presentasi/k/p/b", "button", "/dashboard/pembelajaran"],
    ["/presentasi/k/p/b", "Alt+Left", "/dashboard/pembelajaran"],
    ["/presentasi/k/p/b", "Backspace", "/dashboard/pembelajaran"],
    [BOOK, "button", "/dashboard/buku-digital"],
    [BOOK, "Alt+Left", "/dashboard/buku-digital"],
  ] as const)("%s leads back by %s to %s", async (url, way, to) => {
    failingHost();
    const router = await start(url);
    expect(await screen.findByText("Something went wrong!")).toBeInTheDocument();
    expect(screen.getByText("Halaman ini tidak dapat ditampilkan.")).toBeInTheDocument();
    await ways[way]();
    await vi.waitFor(() => expect(router.state.location.pathname).toBe(to));
  });

  it("leads to the dashboard when there is no page to go back to", async () => {
    failingHost();
    const router = await start(BOOK);
    await userEvent.setup().click(await screen.findByRole("button", { name: "Ke Dashboard" }));
    await vi.waitFor(() => expect(router.state.location.pathname).toBe("/dashboard"));
  });
});

describe("search parameters", () => {
  it("the splash window's query hides the top bar, read as a boolean", async () => {
    const router = await start("/splashscreen?is_navbar_hide=true");
    expect(deepest(router).search).toMatchObject({ is_navbar_hide: true });
    expect(screen.queryByLabelText("Tutup aplikasi")).not.toBeInTheDocument();
  });

  it.each([
    ["/dashboard?full=true", "/dashboard/", { full: true }],
    ["/dashboard/kelas?full=false", "/dashboard/kelas", { full: false }],
    ["/dashboard/pembelajaran?tab=manajemen", "/dashboard/pembelajaran/", { tab: "manajemen" }],
    ["/dashboard/pembelajaran/k/new?after_id=null", "/dashboard/pembelajaran/$kelas_id/new", { after_id: null }],
  ])("%s validates to %j", async (url, routeId, search) => {
    const router = await start(url);
    expect(deepest(router).routeId).toBe(routeId);
    expect(deepest(router).search).toMatchObject(search);
  });

  it.each([
    ["/dashboard?full=1", "full"],
    ["/dashboard/pembelajaran?tab=lain", "tab"],
  ])("%s drops the misfit %s and reports it on the console", async (url, key) => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const router = await start(url);
    expect((deepest(router).search as Record<string, unknown>)[key]).toBeUndefined();
    expect(errors.mock.calls.some((call) => String(call[0]).includes(`"${key}"`))).toBe(true);
  });

  it("a misfit value keeps the value the route had before", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const router = await start("/dashboard/pembelajaran?tab=manajemen");
    await router.navigate({ to: "/dashboard/pembelajaran", search: { tab: "bogus" as "default" } });
    expect(deepest(router).search).toMatchObject({ tab: "manajemen" });
  });

  it("the full content area has no padding; links elsewhere give the padded one", async () => {
    const router = await start("/dashboard/kelas?full=false");
    expect(screen.getByRole("main")).toHaveClass("px-[2rem]");
    await userEvent.click(screen.getByRole("link", { name: "Digiboard" }));
    await vi.waitFor(() => expect(router.state.location.search).toEqual({ full: true }));
    expect(screen.getByRole("main")).toHaveClass("p-0");
    await userEvent.click(screen.getByRole("link", { name: "Kelas" }));
    await vi.waitFor(() => expect(router.state.location.search).toEqual({ full: false }));
    expect(screen.getByRole("main")).toHaveClass("px-[2rem]");
  });

  describe("carry-over", () => {
    it.each([
      [
        "outside the dashboard keeps is_navbar_hide",
        "/splashscreen?is_navbar_hide=true",
        "/read-book/b1",
        { is_navbar_hide: true },
      ],
      ["into the dashboard keeps nothing", "/splashscreen?is_navbar_hide=true", "/dashboard/kelas", {}],
      ["within the dashboard keeps nothing", "/dashboard/digiboard?full=true", "/dashboard/kelas", {}],
    ])("a navigation naming no search %s", async (_name, from, to, expected) => {
      const router = await start(from);
      await router.navigate({ to: to as "/dashboard/kelas" });
      expect(router.state.location.search).toEqual(expected);
    });

    it("a navigation naming search parameters gets exactly those", async () => {
      const router = await start("/splashscreen?is_navbar_hide=true");
      await router.navigate({ to: "/dashboard/digiboard", search: { full: true } });
      expect(router.state.location.search).toEqual({ full: true });
      expect(router.state.location.href).toBe("/dashboard/digiboard?full=true");
    });
  });
});
