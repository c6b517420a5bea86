import { createRoute, lazyRouteComponent } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";

export function internetRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "internet",
    component: lazyRouteComponent(() => import("../layout/internet-main.layout"), "InternetMainLayout"),
  });
}
