import { createRoute, lazyRouteComponent, Outlet } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { getDatabase } from "@/shared";
import { modulAjarAction } from "../stores/modul-ajar.store";
import { loadKelas, loadModulForEdit } from "../helper/modul-ajar-loaders";

// The screens' code (the editor's among them) loads when a page of them is first visited; a loader
// waits for it beside its data.
const ModulAjarMainLayout = lazyRouteComponent(() => import("../layout/modul-ajar-main.layout"), "ModulAjarMainLayout");
const ModulAjarAddLayout = lazyRouteComponent(() => import("../layout/modul-ajar-form.layout"), "ModulAjarAddLayout");
const ModulAjarEditLayout = lazyRouteComponent(() => import("../layout/modul-ajar-form.layout"), "ModulAjarEditLayout");

export function modul_ajarRoute(parent: DashboardRoute) {
  const route = createRoute({ getParentRoute: () => parent, path: "modul-ajar", component: Outlet });

  const index = createRoute({
    getParentRoute: () => route,
    path: "/",
    loader: async () => {
      const db = await getDatabase();
      await Promise.all([modulAjarAction.initializeKelasForTeachingModule(db), ModulAjarMainLayout.preload?.()]);
    },
    component: ModulAjarMainLayout,
  });

  // Listed before "$kelas_id/$id" so "new" is never taken for a module id.
  const add = createRoute({
    getParentRoute: () => route,
    path: "$kelas_id/new",
    loader: async ({ params }) => {
      const [kelas] = await Promise.all([
        loadKelas(params.kelas_id, await getDatabase()),
        ModulAjarAddLayout.preload?.(),
      ]);
      return { kelas };
    },
    component: function ModulAjarAdd() {
      const { kelas } = add.useLoaderData();
      return <ModulAjarAddLayout key={kelas.id} kelas={kelas} />;
    },
  });

  const editor = createRoute({
    getParentRoute: () => route,
    path: "$kelas_id/$id",
    loader: async ({ params }) => {
      const [loaded] = await Promise.all([
        loadModulForEdit(params.kelas_id, params.id),
        ModulAjarEditLayout.preload?.(),
      ]);
      return loaded;
    },
    component: function ModulAjarEdit() {
      const { kelas, modul, document } = editor.useLoaderData();
      return <ModulAjarEditLayout key={modul.id} kelas={kelas} modul={modul} document={document} />;
    },
  });

  return route.addChildren([index, add, editor]);
}
