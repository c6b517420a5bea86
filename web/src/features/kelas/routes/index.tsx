import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { KelasMainLayout } from "../layout/kelas-main.layout";

/** "/kelas": the class list comes from the dashboard's loads, so the route has no loader. */
export function kelasRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "kelas",
    component: KelasMainLayout,
  });
}
