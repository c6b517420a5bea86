import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { EmptyScreen } from "@/components/layout/EmptyScreen";

export function homeRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "/",
    component: () => <EmptyScreen breadcrumbs={["Dashboard"]} title="Dashboard" />,
  });
}
