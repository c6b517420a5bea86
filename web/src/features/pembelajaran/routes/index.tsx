import { createRoute, Outlet } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { getDatabase } from "@/shared";
import { oneOf, searchValidator, textOrNull } from "@/routes/search";
import { EmptyScreen } from "@/components/layout/EmptyScreen";
import { pembelajaranAction } from "../stores/pembelajaran.store";
import { PembelajaranLayout } from "../layout/pembelajaran.layout";

export type PembelajaranSearch = { tab?: "default" | "manajemen" };
export type PembelajaranNewSearch = { after_id?: string | null };

export function pembelajaranRoute(parent: DashboardRoute) {
  const route = createRoute({
    getParentRoute: () => parent,
    path: "pembelajaran",
    // Opens its own handle and fills the course store with it (once per run).
    loader: async () => {
      const db = await getDatabase();
      await pembelajaranAction.initializeKelas(db);
      return { db };
    },
    component: Outlet,
  });

  const index = createRoute({
    getParentRoute: () => route,
    path: "/",
    validateSearch: searchValidator<PembelajaranSearch>("/dashboard/pembelajaran/", { tab: oneOf("default", "manajemen") }),
    component: function PembelajaranIndex() {
      return <PembelajaranLayout tab={index.useSearch().tab} />;
    },
  });

  const add = createRoute({
    getParentRoute: () => route,
    path: "$kelas_id/new",
    validateSearch: searchValidator<PembelajaranNewSearch>("/dashboard/pembelajaran/$kelas_id/new", { after_id: textOrNull }),
    loader: async () => ({ db: await getDatabase() }),
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Lumevo", "Tambah Pembelajaran"]} title="Tambah Pembelajaran" />,
  });

  const edit = createRoute({
    getParentRoute: () => route,
    path: "$kelas_id/$id/edit",
    loader: async ({ params }) => ({ db: await getDatabase(), id: params.id }),
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Lumevo", "Edit Pembelajaran"]} title="Edit Pembelajaran" />,
  });

  return route.addChildren([index, add, edit]);
}
