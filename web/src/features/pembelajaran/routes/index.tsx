import { createRoute, lazyRouteComponent, Outlet } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { getDatabase } from "@/shared";
import { oneOf, searchValidator, textOrNull } from "@/routes/search";
import { kelasQuery } from "@/features/kelas";
import { pembelajaranAction } from "../stores/pembelajaran.store";
import type { PembelajaranNewSearch, PembelajaranSearch } from "./search";

// The screens' code loads when a page of them is first visited; a loader waits for it beside its data.
const PembelajaranLayout = lazyRouteComponent(() => import("../layout/pembelajaran.layout"), "PembelajaranLayout");
const PembelajaranFormAddLayout = lazyRouteComponent(
  () => import("../layout/form_add-layout/form_add-layout"),
  "PembelajaranFormAddLayout",
);
const FormEditLayout = lazyRouteComponent(
  () => import("../layout/form_edit-layout/form_edit-layout"),
  "FormEditLayout",
);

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
    validateSearch: searchValidator<PembelajaranSearch>("/dashboard/pembelajaran/", {
      tab: oneOf("default", "manajemen"),
    }),
    loader: () => PembelajaranLayout.preload?.(),
    component: function PembelajaranIndex() {
      return <PembelajaranLayout tab={index.useSearch().tab} />;
    },
  });

  const add = createRoute({
    getParentRoute: () => route,
    path: "$kelas_id/new",
    validateSearch: searchValidator<PembelajaranNewSearch>("/dashboard/pembelajaran/$kelas_id/new", {
      after_id: textOrNull,
    }),
    // Answers the class's rows; the form takes the first.
    loader: async ({ params }) => {
      const [kelas] = await Promise.all([
        kelasQuery.getKelasInfoByID(params.kelas_id, await getDatabase()),
        PembelajaranFormAddLayout.preload?.(),
      ]);
      return kelas;
    },
    component: function PembelajaranNew() {
      const [kelas] = add.useLoaderData();
      return <PembelajaranFormAddLayout kelas={kelas} after_id={add.useSearch().after_id} />;
    },
  });

  const edit = createRoute({
    getParentRoute: () => route,
    path: "$kelas_id/$id/edit",
    loader: async ({ params }) => {
      const db = await getDatabase();
      const [kelas] = await Promise.all([kelasQuery.getKelasInfoByID(params.kelas_id, db), FormEditLayout.preload?.()]);
      return { id: params.id, kelas };
    },
    component: function PembelajaranEdit() {
      const { id, kelas } = edit.useLoaderData();
      return <FormEditLayout key={id} kelas={kelas[0]} id={id} />;
    },
  });

  return route.addChildren([index, add, edit]);
}
