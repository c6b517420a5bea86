import { createRoute, lazyRouteComponent } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { rekamanLayarAction } from "../stores/rekaman-layar.store";

export function rekaman_materiRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "rekaman-materi",
    loader: () => rekamanLayarAction.initializeRekamanLayar(),
    component: lazyRouteComponent(() => import("../layout/rekaman-main.layout"), "MainLayout"),
  });
}
