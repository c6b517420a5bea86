// A page test's router: the given routes under a root that provides the database handle and the
// toast area, started at `url` and loaded before the test goes on.
import type { ReactNode } from "react";
import { render } from "@testing-library/react";
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  Outlet,
  RouterProvider,
} from "@tanstack/react-router";
import { ToastContainer } from "react-toastify";
import type { Database } from "@/shell";
import { databaseContext } from "@/shared";

/** What a catch-all route ("$") shows: the page has navigated away. */
export function Elsewhere() {
  return <p>elsewhere</p>;
}

/** `routes` maps a path to its component. */
export async function renderRoutes(db: Database | null, routes: Record<string, () => ReactNode>, url: string) {
  const root = createRootRoute({
    component: () => (
      <databaseContext.Provider value={{ db }}>
        <Outlet />
        <ToastContainer />
      </databaseContext.Provider>
    ),
  });
  const children = Object.entries(routes).map(([path, component]) =>
    createRoute({ getParentRoute: () => root, path, component }),
  );
  const router = createRouter({
    routeTree: root.addChildren(children),
    history: createMemoryHistory({ initialEntries: [url] }),
  });
  render(<RouterProvider router={router} />);
  await router.load();
  return router;
}
