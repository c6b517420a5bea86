import { createRoute, Outlet } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { getDatabase } from "@/shared";
import { EmptyScreen } from "@/components/layout/EmptyScreen";

export function modul_ajarRoute(parent: DashboardRoute) {
  const route = createRoute({ getParentRoute: () => parent, path: "modul-ajar", component: Outlet });

  const index = createRoute({
    getParentRoute: () => route,
    path: "/",
    loader: async () => ({ db: await getDatabase() }),
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Modul Ajar"]} title="Modul Ajar" />,
  });

  // Listed before "$kelas_id/$id" so "new" is never taken for a module id.
  const add = createRoute({
    getParentRoute: () => route,
    path: "$kelas_id/new",
    loader: async () => ({ db: await getDatabase() }),
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Modul Ajar", "Modul Baru"]} title="Modul Baru" />,
  });

  const editor = createRoute({
    getParentRoute: () => route,
    path: "$kelas_id/$id",
    loader: async ({ params }) => ({ db: await getDatabase(), id: params.id }),
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Modul Ajar", "Edit Modul"]} title="Edit Modul" />,
  });

  return route.addChildren([index, add, editor]);
}
