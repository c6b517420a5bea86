import { createRoute, Outlet } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { getDatabase } from "@/shared";
import { modulAjarAction } from "../stores/modul-ajar.store";
import { loadKelas, loadModulForEdit } from "../helper/modul-ajar-loaders";
import { ModulAjarMainLayout } from "../layout/modul-ajar-main.layout";
import { ModulAjarAddLayout, ModulAjarEditLayout } from "../layout/modul-ajar-form.layout";

export function modul_ajarRoute(parent: DashboardRoute) {
  const route = createRoute({ getParentRoute: () => parent, path: "modul-ajar", component: Outlet });

  const index = createRoute({
    getParentRoute: () => route,
    path: "/",
    loader: async () => {
      const db = await getDatabase();
      await modulAjarAction.initializeKelasForTeachingModule(db);
    },
    component: ModulAjarMainLayout,
  });

  // Listed before "$kelas_id/$id" so "new" is never taken for a module id.
  const add = createRoute({
    getParentRoute: () => route,
    path: "$kelas_id/new",
    loader: async ({ params }) => ({ kelas: await loadKelas(params.kelas_id, await getDatabase()) }),
    component: function ModulAjarAdd() {
      const { kelas } = add.useLoaderData();
      return <ModulAjarAddLayout key={kelas.id} kelas={kelas} />;
    },
  });

  const editor = createRoute({
    getParentRoute: () => route,
    path: "$kelas_id/$id",
    loader: ({ params }) => loadModulForEdit(params.kelas_id, params.id),
    component: function ModulAjarEdit() {
      const { kelas, modul, document } = editor.useLoaderData();
      return <ModulAjarEditLayout key={modul.id} kelas={kelas} modul={modul} document={document} />;
    },
  });

  return route.addChildren([index, add, editor]);
}
