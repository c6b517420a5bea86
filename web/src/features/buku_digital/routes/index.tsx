import { createRoute, lazyRouteComponent, Outlet } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { getDatabase } from "@/shared";
import { kelasQuery } from "@/features/kelas";
import { bukuDigitalAction } from "../stores/buku_digital.store";

// The screens' code loads when a page of them is first visited; a loader waits for it beside its data.
const BukuDigitalLayout = lazyRouteComponent(() => import("../layout/buku_digital.layout"), "BukuDigitalLayout");
const BukuDigitalFormLayout = lazyRouteComponent(
  () => import("../layout/buku_digital-form.layout"),
  "BukuDigitalFormLayout",
);

export function buku_digitalRoute(parent: DashboardRoute) {
  const route = createRoute({ getParentRoute: () => parent, path: "buku-digital", component: Outlet });

  const index = createRoute({
    getParentRoute: () => route,
    path: "/",
    loader: async () => {
      const db = await getDatabase();
      await Promise.all([bukuDigitalAction.initilizeKelasForBukuDigital(db), BukuDigitalLayout.preload?.()]);
      return { db };
    },
    component: BukuDigitalLayout,
  });

  const add = createRoute({
    getParentRoute: () => route,
    path: "$kelas_id/new",
    loader: async ({ params }) => {
      const db = await getDatabase();
      // After a reload the store is empty: fill it from the database before the form adds to it.
      await Promise.all([bukuDigitalAction.initilizeKelasForBukuDigital(db), BukuDigitalFormLayout.preload?.()]);
      return { db, kelas: await kelasQuery.getKelasInfoByID(params.kelas_id, db) };
    },
    component: function BukuDigitalNew() {
      const { kelas } = add.useLoaderData();
      return <BukuDigitalFormLayout kelas={kelas[0]} />;
    },
  });

  return route.addChildren([index, add]);
}
