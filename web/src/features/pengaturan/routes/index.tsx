import { createRoute, lazyRouteComponent } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";

export function pengaturanRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "pengaturan",
    component: lazyRouteComponent(() => import("../layout/pengaturan-main.layout"), "PengaturanMainLayout"),
  });
}
