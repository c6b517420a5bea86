import { createRoute, Outlet } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { getDatabase } from "@/shared";
import { appDataDir, readTextFile } from "@/shell";
import { kelasQuery } from "@/features/kelas";
import { modulAjarAction, MODUL_AJAR_ERROR } from "../stores/modul-ajar.store";
import { modulAjarQuery } from "../helper/modul-ajar-query";
import { isModulId, modulStoredFile } from "../helper/modul-ajar-files";
import { sanitizeModulHtml } from "../helper/sanitize";
import { ModulAjarMainLayout } from "../layout/modul-ajar-main.layout";
import { ModulAjarAddLayout, ModulAjarEditLayout } from "../layout/modul-ajar-form.layout";

const KELAS_MISSING = "Kelas tidak ada";

async function kelasOf(kelas_id: string, db: Awaited<ReturnType<typeof getDatabase>>) {
  const kelas = (await kelasQuery.getKelasInfoByID(kelas_id, db))[0];
  if (!kelas) throw new Error(KELAS_MISSING);
  return kelas;
}

/** The class, the module and its document (sanitised: it may come from another machine). */
export async function loadModulForEdit(kelas_id: string, id: string) {
  if (!isModulId(id)) throw new Error(MODUL_AJAR_ERROR.missing);
  const db = await getDatabase();
  const [kelas, rows, appData] = await Promise.all([kelasOf(kelas_id, db), modulAjarQuery.getModulByID(id, db), appDataDir()]);
  const modul = rows[0];
  if (!modul || modul.class_id !== kelas.id) throw new Error(MODUL_AJAR_ERROR.missing);
  const file = modulStoredFile(appData, modul.content, "content");
  if (!file) throw new Error(`Dokumen modul tidak valid: ${modul.content}`);
  const document = sanitizeModulHtml(await readTextFile(file));
  return { kelas, modul, document };
}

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
    loader: async ({ params }) => ({ kelas: await kelasOf(params.kelas_id, await getDatabase()) }),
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
