import { createRoute, lazyRouteComponent } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";

/** "/kelas": the class list comes from the dashboard's loads, so the route has no loader. */
export function kelasRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "kelas",
    component: lazyRouteComponent(() => import("../layout/kelas-main.layout"), "KelasMainLayout"),
  });
}
