import { createRoute, Outlet } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { getDatabase } from "@/shared";
import { oneOf, searchValidator, textOrNull } from "@/routes/search";
import { kelasQuery } from "@/features/kelas";
import { pembelajaranAction } from "../stores/pembelajaran.store";
import { PembelajaranLayout } from "../layout/pembelajaran.layout";
import { PembelajaranFormAddLayout } from "../layout/form_add-layout/form_add-layout";
import { FormEditLayout } from "../layout/form_edit-layout/form_edit-layout";
import type { PembelajaranNewSearch, PembelajaranSearch } from "./search";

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
    loader: async ({ params }) => kelasQuery.getKelasInfoByID(params.kelas_id, await getDatabase()),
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
      return { id: params.id, kelas: await kelasQuery.getKelasInfoByID(params.kelas_id, db) };
    },
    component: function PembelajaranEdit() {
      const { id, kelas } = edit.useLoaderData();
      return <FormEditLayout key={id} kelas={kelas[0]} id={id} />;
    },
  });

  return route.addChildren([index, add, edit]);
}
