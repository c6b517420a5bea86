import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { MainLayout } from "../layout/rekaman-main.layout";
import { rekamanLayarAction } from "../stores/rekaman-layar.store";

export function rekaman_materiRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "rekaman-materi",
    loader: () => rekamanLayarAction.initializeRekamanLayar(),
    component: MainLayout,
  });
}
