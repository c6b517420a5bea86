import { createRoute, Outlet } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { getDatabase } from "@/shared";
import { EmptyScreen } from "@/components/layout/EmptyScreen";

export function buku_digitalRoute(parent: DashboardRoute) {
  const route = createRoute({ getParentRoute: () => parent, path: "buku-digital", component: Outlet });

  const index = createRoute({
    getParentRoute: () => route,
    path: "/",
    loader: async () => ({ db: await getDatabase() }),
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Buku Digital"]} title="Buku Digital" />,
  });

  const add = createRoute({
    getParentRoute: () => route,
    path: "$kelas_id/new",
    loader: async () => ({ db: await getDatabase() }),
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Buku Digital", "Tambah Buku"]} title="Tambah Buku" />,
  });

  return route.addChildren([index, add]);
}
