import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { EmptyScreen } from "@/components/layout/EmptyScreen";

export function internetRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "internet",
    component: () => <EmptyScreen breadcrumbs={["Dashboard", "Internet"]} title="Internet" />,
  });
}
