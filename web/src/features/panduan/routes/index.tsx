import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { EmptyScreen } from "@/components/layout/EmptyScreen";

export function panduanRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "panduan",
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Panduan"]} title="Panduan" />,
  });
}
