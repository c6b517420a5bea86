import { createRoute } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";
import { useProfilePhotoUrl } from "@/shared";
import { HomeMainLayout } from "../layout/home-main.layout";

function HomeScreen() {
  return <HomeMainLayout profile_blob={useProfilePhotoUrl()} />;
}

export function homeRoute(parent: DashboardRoute) {
  return createRoute({ getParentRoute: () => parent, path: "/", component: HomeScreen });
}
