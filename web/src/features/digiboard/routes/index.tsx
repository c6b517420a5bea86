import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { EmptyScreen } from "@/components/layout/EmptyScreen";

export function digiboardRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "digiboard",
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Digiboard"]} title="Digiboard" />,
  });
}
