import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { HomeMainLayout } from "../layout/home-main.layout";

export function homeRoute(parent: DashboardRoute) {
  return createRoute({ getParentRoute: () => parent, path: "/", component: () => <HomeMainLayout /> });
}
