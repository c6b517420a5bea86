import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { EmptyScreen } from "@/components/layout/EmptyScreen";

export function kelasRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "kelas",
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Kelas"]} title="Kelas" />,
  });
}
